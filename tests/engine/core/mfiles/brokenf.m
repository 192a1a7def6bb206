function y = brokenf(x)
y = (x;
