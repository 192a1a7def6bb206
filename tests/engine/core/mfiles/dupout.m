function [a, a] = dupout()
a = 1;
