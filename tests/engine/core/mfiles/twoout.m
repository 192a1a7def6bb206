% two results
function [a, b] = twoout(x)
a = x;
b = x * 2;
