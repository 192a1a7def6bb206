function y = bump(y)
y = y + 1;
