# Tests of the plug-in frame, the bridge and the controller interface.
