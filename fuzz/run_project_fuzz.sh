#!/usr/bin/env bash
# The project-reader fuzz target; see run_fuzz.sh.
#
#   fuzz/run_project_fuzz.sh            # 60 seconds
#   fuzz/run_project_fuzz.sh -max_total_time=600 -jobs=4
exec "$(dirname "$0")/run_fuzz.sh" project "$@"
