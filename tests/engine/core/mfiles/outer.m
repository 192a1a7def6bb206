function y = outer(x)
y = 0;
y = inner(x);
