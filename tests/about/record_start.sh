#!/bin/sh
# Stands in for the system-information program: records each start in $VELMORA_START_LOG.
echo "$0" >> "$VELMORA_START_LOG"
