% The script the sample container runs when its main form loads (this
% folder is the tests' current directory).
loaded = 1;
