# Where the installed hmi-host lies relative to this package's folder; the
# installation writes it. None in a source tree, where ACCTRL_HOST, the
# pytest option --acctrl-host or PATH say where the host is.
HOST_FROM_PACKAGE = None
