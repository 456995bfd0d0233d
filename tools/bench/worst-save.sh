#!/usr/bin/env bash
# Turns a new save into the heaviest run there is: levels 1 to 13 open (so the level page offers
# 13), the weather mode bought and chosen, two more pilots and a team of three, and coins to spare.
#   worst-save.sh DB      rewrites the save in DB
#   worst-save.sh --date  prints a moment whose forecast is a thunderstorm, around noon
set -euo pipefail
if [ "${1:-}" = --date ]; then
    # Slot 3419 of the forecast, in twenty-minute steps from 1 January.
    echo 2026-02-17T11:45:00Z
    exit 0
fi
sqlite3 "$1" <<'SQL'
UPDATE levels_status SET status = 1 WHERE id <= 13;
UPDATE store_status SET status = 6 WHERE id IN (11, 12);
UPDATE store_status SET status = 2 WHERE id IN (202, 203);
REPLACE INTO configuration (name, value) VALUES ('simulation', '2'), ('simulation_selected', '2'),
    ('max_in_flight', '3'), ('credit', '100000'), ('weather', '1'), ('daynight', '1');
SQL
