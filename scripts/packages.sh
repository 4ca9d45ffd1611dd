# Installs the Debian packages the build needs when they are missing and we
# are root (a fresh office machine or CI). Sourced by ./run and ./test.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them (sudo apt-get install ${missing[*]}) or run this command as root." >&2
    return 1
  fi
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

RUN_PACKAGES=(cmake make g++ pkg-config libncurses-dev ncurses-base)
# mandoc: the lint of the manual page; locales: the sources localedef builds the ISO-8859-1 locale of the terminal tests from;
# bash-completion: the functions the shell completion is tested through.
TEST_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev man-db mandoc locales
  bash-completion)
