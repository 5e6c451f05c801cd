#!/usr/bin/env bash
# The stamped Linux launcher against the host's real Chromium on Xvfb.
echo "linux_test: not yet built" >&2
