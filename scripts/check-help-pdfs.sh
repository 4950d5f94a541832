#!/usr/bin/env bash
# Whether the help documents in FOLDER (vt_UserGuide.pdf, vt_txtRef.pdf) are PDFs with pages whose
# words are set in fonts and can be read: printed under Wine, Qt had drawn every word as a black
# box, and a package with such documents looked complete. Prints the first fault and exits 1.
#   scripts/check-help-pdfs.sh FOLDER        (needs poppler-utils)
set -euo pipefail
folder=$1
for pdf in vt_UserGuide.pdf vt_txtRef.pdf; do
  file=$folder/$pdf
  [ -f "$file" ] || { echo "no $file"; exit 1; }
  pages=$(pdfinfo "$file" 2>/dev/null | sed -n 's/^Pages: *//p')
  [ "${pages:-0}" -gt 0 ] || { echo "$file is no PDF with pages"; exit 1; }
  [ "$(pdffonts "$file" 2>/dev/null | wc -l)" -gt 2 ] ||
    { echo "$file has no fonts: its words are drawn as boxes"; exit 1; }
  [[ $(pdftotext "$file" - 2>/dev/null) == *toVANTRA* ]] || { echo "$file has no readable text"; exit 1; }
done
