function [b, b_2] = wave_ul(path)
% WAVE_UL  [b, b_2] = wave_ul('path') reads the WAVE file at path: b holds the
% samples of its first channel and b_2 those of its second (or of the first
% again for a mono file), each as a row.
error('wave_ul: this engine cannot read WAVE files yet');
