# Shared by the installed-package tests: failing loudly, the demo period, PDF text.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# The PDF's text without the moment of printing.
pdf_text() {
    pdftotext -layout "$1" - | sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}(:[0-9]{2})?#<printed>#g' \
        | tr -s ' '
}

# A new PostgreSQL database on the tests' server; prints its connection string. Fails when there is no
# server (./run test always starts one).
new_pg_database() {
    local name=$1
    if [[ -z "${ZID_TEST_PG:-}" ]]; then
        fail "ZID_TEST_PG is not set (./run test starts a server)"
    fi
    # postgresql://USER@HOST:PORT/DB, HOST possibly a socket folder
    local rest=${ZID_TEST_PG#postgresql://}
    local user=${rest%%@*} hostport=${rest#*@}
    hostport=${hostport%/*}
    local host=${hostport%:*} port=${hostport##*:}
    psql -q -h "$host" -p "$port" -U "$user" -d postgres -c "DROP DATABASE IF EXISTS $name" \
        -c "CREATE DATABASE $name" >/dev/null || fail "cannot create database $name"
    echo "postgresql://$user@$host:$port/$name"
}
