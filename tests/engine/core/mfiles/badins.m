function y = badins(x z)
y = x;
