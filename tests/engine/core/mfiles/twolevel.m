function y = twolevel(x)
y = addone(x);
y = y + 1;
