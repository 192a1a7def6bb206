function y = shadow()
pi = 3;
y = pi;
