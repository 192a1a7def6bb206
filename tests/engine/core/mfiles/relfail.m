function y = relfail(x)
v = [1 2 3];
y = v(x) * 10;
