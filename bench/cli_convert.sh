#!/bin/sh
# Whole-process cost of the command-line conversion OFX -> CSV.
#
#   bench/cli_convert.sh BINARY [BINARY...]
#   bench/cli_convert.sh --generate N FILE   (only writes the statement)
#
# Generates OFX 2 bank statements of 10,000 and 100,000 transactions, runs
# each binary on them RUNS times (default 5; the binaries take turns, so a
# busy machine hurts them alike) under /usr/bin/time -v and prints the
# median wall time, the median CPU time (user + system: less disturbed by
# other work on the machine) and the median peak resident set size per
# binary and size.
# SIZES="10000 100000" and RUNS=5 can be overridden from the environment.
set -eu

GENERATE_ONLY=
if [ "${1:-}" = "--generate" ] && [ $# -eq 3 ]; then
    GENERATE_ONLY=1
elif [ $# -lt 1 ]; then
    echo "usage: $0 BINARY [BINARY...]" >&2
    exit 2
fi
[ -n "$GENERATE_ONLY" ] || for bin in "$@"; do
    [ -x "$bin" ] || { echo "$0: $bin is not an executable" >&2; exit 2; }
done

RUNS=${RUNS:-5}
SIZES=${SIZES:-"10000 100000"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

generate() {
    awk -v n="$1" 'BEGIN {
        print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        print "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>"
        print "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STMTRS><CURDEF>USD</CURDEF>"
        printf "<BANKACCTFROM><BANKID>121000248</BANKID><ACCTID>1234567</ACCTID>"
        print "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>"
        print "<BANKTRANLIST>"
        for (i = 0; i < n; i++) {
            day = 1 + i % 28; month = 1 + int(i / 28) % 12; credit = (i % 7 == 0)
            printf "<STMTTRN><TRNTYPE>%s</TRNTYPE><DTPOSTED>2023%02d%02d</DTPOSTED>", \
                credit ? "CREDIT" : "DEBIT", month, day
            printf "<TRNAMT>%s%d.%d</TRNAMT><FITID>F%d</FITID>", \
                credit ? "" : "-", 1 + i % 997, 10 + i % 89, i
            if (i % 5 == 0) printf "<CHECKNUM>%d</CHECKNUM>", 100000 + i
            printf "<NAME>Payee %d, Store</NAME><MEMO>Purchase number %d</MEMO></STMTTRN>\n", \
                i % 1500, i
        }
        printf "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00</BALAMT><DTASOF>20231231</DTASOF>"
        print "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"
    }' > "$2"
}

if [ -n "$GENERATE_ONLY" ]; then
    generate "$2" "$3"
    exit 0
fi

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# No settings, translations or display of the user's are touched.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME"

for n in $SIZES; do
    generate "$n" "$work/statement_$n.ofx"
    bytes=$(wc -c < "$work/statement_$n.ofx")
    i=0
    for bin in "$@"; do
        : > "$work/wall_$i"
        : > "$work/cpu_$i"
        : > "$work/rss_$i"
        i=$((i + 1))
    done
    run=0
    while [ "$run" -lt "$RUNS" ]; do
        i=0
        for bin in "$@"; do
            rm -f "$work/out.csv"
            /usr/bin/time -v -o "$work/time.txt" "$bin" "$work/statement_$n.ofx" "$work/out.csv" \
                > /dev/null 2>&1 || echo "$0: $bin exited with status $?" >&2
            # Wall time as h:mm:ss or m:ss.ss; peak RSS in kB.
            awk -F': ' '/Elapsed \(wall clock\)/ {
                    k = split($2, p, ":"); s = 0
                    for (j = 1; j <= k; j++) s = s * 60 + p[j]
                    print s
                }' "$work/time.txt" >> "$work/wall_$i"
            awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$work/time.txt" \
                >> "$work/cpu_$i"
            awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt" >> "$work/rss_$i"
            i=$((i + 1))
        done
        run=$((run + 1))
    done
    i=0
    for bin in "$@"; do
        wall=$(median < "$work/wall_$i")
        cpu=$(median < "$work/cpu_$i")
        rss=$(median < "$work/rss_$i")
        printf '%-7s transactions (%9s bytes)  %-45s  wall %6.2f s  cpu %6.2f s  peak RSS %6.1f MB  (median of %d)\n' \
            "$n" "$bytes" "$bin" "$wall" "$cpu" "$(echo "$rss" | awk '{ print $1 / 1024 }')" "$RUNS"
        i=$((i + 1))
    done
done
