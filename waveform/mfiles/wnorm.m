function y = wnorm(x)
% WNORM  The real values of x as one row.
y = real(x);
y = y(:)';
