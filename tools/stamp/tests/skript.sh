# What the tool's script tests share, sourced with $testname set: a work folder of their own,
# entered and removed at the end (QUENDREL_KEEP=1 keeps it), and checks counted one by one.
arbeit=$(mktemp -d "/tmp/quendrel-$testname.XXXXXX")
cd "$arbeit"
aufraeumen() {
  if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "${testname}_test: kept $arbeit" >&2; else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT

bestanden=0 gescheitert=0
ok() { echo "${testname}_test: ok: $*"; bestanden=$((bestanden + 1)); }
fehler() { echo "${testname}_test: FAILED: $*" >&2; gescheitert=$((gescheitert + 1)); }
pruefen() {  # pruefen TEXT COMMAND...: one check, by the command's exit status
  local text=$1; shift
  if "$@" >>"$arbeit/pruefen.log" 2>&1; then ok "$text"; else fehler "$text"; tail -n 15 "$arbeit/pruefen.log" >&2; fi
}
ergebnis() {  # the last command: the counts, and the status
  echo "$bestanden passed, $gescheitert failed"
  [ "$gescheitert" -eq 0 ]
}
