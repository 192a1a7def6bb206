function y = clearout()
y = 1; clear y
