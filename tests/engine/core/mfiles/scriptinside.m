function y = scriptinside()
setvar
y = 1;
