#include "oracle_records.h"

#include <QFile>

#include <cstdio>

extern "C" {
#include <paradox.h>
}

namespace tovantra::exporting {

std::vector<PxRecord> readWithPxlib(const QString& path) {
  PX_boot();
  pxdoc_t* doc = PX_new();
  FILE* fp = std::fopen(QFile::encodeName(path).constData(), "rb");
  std::vector<PxRecord> records;
  if (fp && PX_open_fp(doc, fp) == 0) {
    PX_set_parameter(doc, "targetencoding", "UTF-8");
    const int fields = PX_get_num_fields(doc);
    pxfield_t* defs = PX_get_fields(doc);
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
      pxval_t** values = PX_retrieve_record(doc, r);
      PxRecord record;
      for (int f = 0; f < fields && values; ++f) {
        const pxval_t* v = values[f];
        std::string text = "<blank>";
        if (!v->isnull) {
          switch (v->type) {
            case pxfAlpha:
              text.assign(v->value.str.val, std::size_t(v->value.str.len));
              break;
            case pxfNumber:
              text = std::to_string(v->value.dval);
              break;
            default:
              text = std::to_string(v->value.lval);
              break;
          }
        }
        record[defs[f].px_fname] = text;
        if (v->type == pxfAlpha && !v->isnull && v->value.str.val) doc->free(doc, v->value.str.val);
        doc->free(doc, values[f]);
      }
      if (values) doc->free(doc, values);
      records.push_back(record);
    }
    PX_close(doc);
  }
  PX_delete(doc);
  if (fp) std::fclose(fp);
  return records;
}

}  // namespace tovantra::exporting
