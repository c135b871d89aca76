# Sourced by the scripts that run the fuzz targets: what every run of a
# target is given.

# The dictionary that suits a target's input, or nothing.
dictionary_for() {
  case "$1" in
    decoder|status_reply) echo fuzz/wbxml.dict ;;
    encoder) echo fuzz/xml.dict ;;
  esac
}

# The options, on one line, of a run of target NAME whose findings are
# written with file name prefix ARTIFACTS.
fuzzer_options() {
  local dictionary
  dictionary=$(dictionary_for "$1")
  echo "-timeout=10 -rss_limit_mb=2048 -artifact_prefix=$2${dictionary:+ -dict=$dictionary}"
}
