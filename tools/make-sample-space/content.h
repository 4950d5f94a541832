#pragma once

// What one generated project holds, before it is written into tables. Link numbers start at 1;
// a link held in std::optional is blank in the table when empty.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>
#include <optional>
#include <vector>

namespace tovantra::samplespace {

struct Library {
  int id;
  QString name, exportCode, vendor;
};

struct Category {
  int id;
  QString name;
  int library;
  QString exportCode, notes;
};

struct Unit {
  int id;
  QString name, desct;
};

struct Client {
  int id;
  QString name, mainContact, address, city, prov, postal, phone, fax, web, coc, email;
  bool supplier;
};

// One line of the cost lines that a product brings into every item line placing it.
struct RecipePart {
  bool labour;    // labour product rather than material
  int link;       // material or labour product
  double factor;  // quantity per unit of the item line
  int level;      // 0 direct, 1 indirect
};

struct Product {
  int id;
  QString desct, exportCode, section;
  int category;
  QString type;  // two-character kind; labour products carry their level code ("L0", "L1")
  double cost;
  int unit;
  double width, height, depth, weight;  // 0 when the product has no size
  bool labour;
  std::vector<RecipePart> recipe;
};

struct Material {
  int id;
  QString desct, sku;
  double cost;
  int waste;
  QString image1, image2;
  QDate priceDate;
  QTime priceTime;
  std::optional<int> supplier;
  int category;
  int unit;
  double unitWeight;
  QString notes;
};

struct Symbol {
  int id;
  QString name, exportCode, desct;
  double defValue;
  QString units;
};

struct Group {
  int id;
  QString name;
  int kind;  // 1 construction, 2 finish, 3 hardware
};

struct Phase {
  int id;
  QString name, desct;
  QDate issue, end;
  int status;
};

struct Revision {
  int id;
  QString name, desct;
  QDate date;
};

struct Location {
  int id;
  int parent;  // 0 at the top of the tree
  QString name;
  int level;  // 1 at the top
  QString drawing, section, scope;
};

struct ItemLine {
  int id;
  int product, location, phase, revision;
  std::array<std::optional<int>, 3> groups;  // construction, finish, hardware
  double qty, width, height, depth, weight;
  QString comments, reference;
  std::array<double, 2> matCost{}, labCost{}, labQty{};  // per level
  bool milestone1;
  int markup;
  QDateTime modified;
};

struct CostLine {
  int item;
  bool labour;
  int link;
  bool extra;
  double qty, cost, factor, weight;
  int level;
};

struct Option {
  int item, symbol;
  double value;
  QString text;
  int seq;
};

struct ProjectHeader {
  QString name, estimator, tableVersion;
  QDate closingDate, planDate, startDate;
  std::optional<QTime> closingTime;
  int duration;
  double bid, costMaterial, costLabor, costMaterial2, costLabor2, qtyLabor, qtyLabor2;
  double costBuy, costAllow, costGc, tax1, tax2;
  int muMaterial, muLabor, muMaterial2, muLabor2, muBuyout, muProfit;
  std::array<std::optional<int>, 4> contacts;
  QString notes;
};

struct ProjectContent {
  std::vector<Library> libraries;
  std::vector<Category> categories;
  std::vector<Unit> units;
  std::vector<Client> clients;
  std::vector<Product> products;
  std::vector<Material> materials;
  std::vector<Symbol> symbols;
  std::vector<Group> groups;
  std::vector<Phase> phases;
  std::vector<Revision> revisions;
  std::vector<Location> locations;
  std::vector<ItemLine> items;
  std::vector<CostLine> costs;
  std::vector<Option> options;
  ProjectHeader header;
};

}  // namespace tovantra::samplespace
