% a function whose header is not on line 1
% second comment line
function [a b] = latehead(x)
a = x;
