% three results
function [a, b, c] = threeout(x)
a = x;
b = x * 2;
c = x * 3;
