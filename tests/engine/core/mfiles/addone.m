function y = addone(x)
y = x + 1;
