function y = kb(x)
keyboard
y = x;
