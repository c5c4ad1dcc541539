#!/bin/sh
# The installed suite in a throwaway root, as a user's machine gets it: every
# expected file in place, the programs start from there (finding their
# libraries through their run path, not the build tree), and the two
# controls register for a fresh user from there.
#
#   install-tree-test.sh --install BUILD_DIR FILE...   a DESTDIR install
#   install-tree-test.sh --deb PACKAGE.deb FILE...     the package's files
# FILE: paths below the prefix (/usr) that must be installed.
set -eu

mode=$1 source=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
case "$mode" in
  --install) DESTDIR=$root cmake --install "$source" --prefix /usr >/dev/null ;;
  --deb) dpkg-deb -x "$source" "$root" ;;
  *) echo "usage: $0 --install BUILD_DIR|--deb PACKAGE FILE..." >&2; exit 2 ;;
esac
prefix=$root/usr
fail() { echo "install test: $*" >&2; exit 1; }

for file in "$@"; do
  [ -e "$prefix/$file" ] || fail "missing $file"
done

# The programs start from the installed tree alone.
for program in Halvent varnex-lcd; do
  out=$(env -u LD_LIBRARY_PATH "$prefix/bin/$program" --help) || fail "$program --help failed"
  case "$out" in *"usage: $program"*) ;; *) fail "$program --help: $out" ;; esac
done
if command -v readelf >/dev/null; then
  runpath=$(readelf -d "$prefix/bin/Halvent" | sed -n 's/.*R[UN]*PATH.*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN/../lib/varnex:$ORIGIN' ] || fail "Halvent's run path is '$runpath'"
fi

# A fresh user registers the installed controls; a second time finds them.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
out=$("$prefix/bin/varnex-regsvr" --user-setup) || fail "varnex-regsvr --user-setup failed: $out"
for module in liborvane.so libvarnexx.so; do
  case "$out" in
    *"DllRegisterServer in $prefix/lib/varnex/$module succeeded"*) ;;
    *) fail "$module was not registered: $out" ;;
  esac
  grep -rqF "$prefix/lib/varnex/$module" "$XDG_DATA_HOME/varnex/registry" ||
    fail "the registry does not name $module"
done
out=$("$prefix/bin/varnex-regsvr" --user-setup) || fail "second --user-setup failed: $out"
case "$out" in *"registered already"*) ;; *) fail "second --user-setup: $out" ;; esac
echo "install test: $# files, programs and registration from $prefix"
