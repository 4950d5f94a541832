// Records of the project's catalogue tables: libraries, categories, units, clients, products,
// materials, symbols, groups, phases and revisions.
#include "encode.h"

#include <stdexcept>

namespace tovantra::samplespace::encode {

using engine::Record;
using engine::TableSchema;

int RowBuilder::at(const char* name) const {
  const int i = schema_.fieldIndex(QString::fromLatin1(name));
  if (i < 0) throw std::logic_error(std::string("table has no field ") + name);
  return i;
}

Records libraryRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_lib"), name = b.at("Name"), exp = b.at("Export"),
            vendor = b.at("Vendor");
  return rows(b, c.libraries, [&](Record& r, const Library& l) {
    r[id] = integer(l.id);
    r[name] = text(l.name);
    r[exp] = text(l.exportCode);
    r[vendor] = text(l.vendor);
  });
}

Records categoryRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_cat"), name = b.at("Name"), lib = b.at("Link_lib"),
            exp = b.at("Export");
  return rows(b, c.categories, [&](Record& r, const Category& k) {
    r[id] = integer(k.id);
    r[name] = text(k.name);
    r[lib] = integer(k.library);
    r[exp] = text(k.exportCode);
  });
}

Records unitRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_uom"), name = b.at("Name"), desct = b.at("Desct");
  return rows(b, c.units, [&](Record& r, const Unit& u) {
    r[id] = integer(u.id);
    r[name] = text(u.name);
    r[desct] = text(u.desct);
  });
}

Records clientRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int f[] = {b.at("Name"), b.at("MainContact"), b.at("Address"), b.at("City"),
                   b.at("Prov"), b.at("Postal"),      b.at("Phone"),   b.at("Fax"),
                   b.at("Web"),  b.at("COC"),         b.at("Email")};
  const int id = b.at("LinkClient"), kind = b.at("Kind");
  return rows(b, c.clients, [&](Record& r, const Client& k) {
    const QString* values[] = {&k.name,  &k.mainContact, &k.address, &k.city, &k.prov, &k.postal,
                               &k.phone, &k.fax,         &k.web,     &k.coc,  &k.email};
    for (std::size_t i = 0; i < std::size(f); ++i) r[f[i]] = text(*values[i]);
    r[id] = integer(k.id);
    r[kind] = text(k.supplier ? QStringLiteral("S") : QStringLiteral("C"));
  });
}

Records productRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_Prod"), desct = b.at("Desct"), exp = b.at("Export"),
            sect = b.at("SectionName"), cat = b.at("Link_cat"), type = b.at("Type"),
            cost = b.at("COST"), uom = b.at("Link_uom"), image = b.at("Image"),
            modified = b.at("Modified");
  return rows(b, c.products, [&](Record& r, const Product& p) {
    r[id] = integer(p.id);
    r[desct] = text(p.desct);
    r[exp] = text(p.exportCode);
    r[sect] = text(p.section);
    r[cat] = integer(p.category);
    r[type] = text(p.type);
    r[cost] = number(p.cost);
    r[uom] = integer(p.unit);
    if (!p.labour) r[image] = text(QStringLiteral("img\\%1.bmp").arg(p.exportCode));
    r[modified] =
        engine::Value::timestamp(QDateTime(QDate(2023, 11, 6), QTime(10, 0)).addSecs(p.id * 3600));
  });
}

Records materialRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_mat"), desct = b.at("Desct"), sku = b.at("SKU"), cost = b.at("Cost"),
            waste = b.at("WASTE"), img1 = b.at("MatImage1"), img2 = b.at("MatImage2"),
            day = b.at("MatDate"), time = b.at("MatTime"), supplier = b.at("Supplier"),
            cat = b.at("Link_cat"), uom = b.at("Link_uom"), weight = b.at("UnitWeight"),
            notes = b.at("Notes");
  return rows(b, c.materials, [&](Record& r, const Material& m) {
    r[id] = integer(m.id);
    r[desct] = text(m.desct);
    r[sku] = text(m.sku);
    r[cost] = number(m.cost);
    r[waste] = integer(m.waste);
    r[img1] = text(m.image1);
    r[img2] = text(m.image2);
    r[day] = date(m.priceDate);
    r[time] = engine::Value::time(m.priceTime);
    r[supplier] = link(m.supplier);
    r[cat] = integer(m.category);
    r[uom] = integer(m.unit);
    r[weight] = number(m.unitWeight);
    r[notes] = text(m.notes);
  });
}

Records symbolRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_Symbol"), name = b.at("Name"), exp = b.at("Export"),
            desct = b.at("Desct"), def = b.at("DefValue"), units = b.at("Units");
  return rows(b, c.symbols, [&](Record& r, const Symbol& y) {
    r[id] = integer(y.id);
    r[name] = text(y.name);
    r[exp] = text(y.exportCode);
    r[desct] = text(y.desct);
    r[def] = number(y.defValue);
    r[units] = text(y.units);
  });
}

Records groupRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_Group"), name = b.at("Name"), kind = b.at("Kind");
  return rows(b, c.groups, [&](Record& r, const Group& g) {
    r[id] = integer(g.id);
    r[name] = text(g.name);
    r[kind] = integer(g.kind);
  });
}

Records phaseRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_Phs"), name = b.at("Name"), desct = b.at("Desct"),
            issue = b.at("Issue_Date"), end = b.at("End_Date"), status = b.at("Status");
  return rows(b, c.phases, [&](Record& r, const Phase& p) {
    r[id] = integer(p.id);
    r[name] = text(p.name);
    r[desct] = text(p.desct);
    r[issue] = date(p.issue);
    r[end] = date(p.end);
    r[status] = integer(p.status);
  });
}

Records revisionRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_rev"), name = b.at("Name"), desct = b.at("Desct"),
            day = b.at("RevDate");
  return rows(b, c.revisions, [&](Record& r, const Revision& v) {
    r[id] = integer(v.id);
    r[name] = text(v.name);
    r[desct] = text(v.desct);
    r[day] = date(v.date);
  });
}

}  // namespace tovantra::samplespace::encode
