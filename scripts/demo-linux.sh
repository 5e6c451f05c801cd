#!/usr/bin/env bash
# The demo with the Linux launcher.
echo "demo-linux: not yet built" >&2
