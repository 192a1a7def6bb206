function r = clearall()
clear
r = 1;
