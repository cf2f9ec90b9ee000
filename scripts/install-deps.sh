#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run Ledgrove. Idempotent.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev
  zlib1g-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fonts-noto-core fonts-droid-fallback fonts-nanum
  qt6-translations-l10n
  qpdf poppler-utils mupdf-tools ghostscript ofx
  python3 python3-openpyxl python3-xlrd
  xvfb xauth locales
)
# Two more PDF readers of the copy tests run under node (any recent one).
command -v node >/dev/null && command -v npm >/dev/null || PACKAGES+=(nodejs npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The suite runs once under a German locale, so the locale must exist.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi

# The node readers' packages, at the versions the lock file pins, into
# tools/pdftext/node_modules (git-ignored). Skipped while they are current.
PDFTEXT="$(cd "$(dirname "$0")/.." && pwd)/tools/pdftext"
if ! cmp -s "$PDFTEXT/package-lock.json" "$PDFTEXT/node_modules/.ledgrove-lock"; then
  (cd "$PDFTEXT" && npm ci --omit=optional --no-audit --no-fund)
  cp "$PDFTEXT/package-lock.json" "$PDFTEXT/node_modules/.ledgrove-lock"
fi
