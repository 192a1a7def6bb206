function [n, m] = counts(a, b, c)
n = nargin;
m = nargout;
