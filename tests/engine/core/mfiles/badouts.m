function [a b] = badouts(x)
a = x;
b = x;
