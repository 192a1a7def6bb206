function y = clearer(x)
_cleardll testmod
y = x;
