function y = first(x)
y = x;
function z = second(x)
z = 0;
