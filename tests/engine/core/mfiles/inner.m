function y = inner(x)
% the next line fails

y = missingName + x;
