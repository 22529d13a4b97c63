# Sourced: the run-time options of a QM_SANITIZE build. Every report fails the process that
# makes it; leaks that libraries keep on purpose are listed, each with its reason, in
# tools/sanitizers/lsan.supp.
# intercept_tls_get_addr=0: the leak checker's bookkeeping of the thread-local blocks of
# libraries opened at run time misreads those of the JVM's threads (libjvm is opened that way)
# and crashes; our own code's thread-locals are in the programs themselves and still scanned.
qm_sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools/sanitizers" && pwd)"
export ASAN_OPTIONS="detect_leaks=1:exitcode=86:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$qm_sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
