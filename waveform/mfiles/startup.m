% STARTUP  Run once when the waveform editor starts. The editor defines the time
% vector t itself; the variable below tells scripts that they run in the editor.
waveform_editor = 1;
