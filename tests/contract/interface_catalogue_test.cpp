// Checks every table of the interface catalogue against the declarations.
#include "interface_catalogue.h"

#include <set>

#include <QString>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/interfaces/jsapi_iid.h"

std::vector<CatalogueInterface>& catalogue() {
  static std::vector<CatalogueInterface> tables;
  return tables;
}

CatalogueRegistration::CatalogueRegistration(std::vector<CatalogueInterface> tables) {
  for (auto& t : tables) catalogue().push_back(std::move(t));
}

std::vector<CatalogueRecord>& recordCatalogue() {
  static std::vector<CatalogueRecord> tables;
  return tables;
}

RecordRegistration::RecordRegistration(std::vector<CatalogueRecord> tables) {
  for (auto& t : tables) recordCatalogue().push_back(std::move(t));
}

namespace {

std::string guidText(const GUID& g) {
  return QString::asprintf("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                           g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                           g.Data4[7])
      .toStdString();
}

}  // namespace

void PrintTo(const CatalogueInterface& table, std::ostream* os) { *os << table.name; }
void PrintTo(const CatalogueRecord& table, std::ostream* os) { *os << table.name; }

namespace {

class InterfaceCatalogue : public testing::TestWithParam<CatalogueInterface> {};

TEST_P(InterfaceCatalogue, MethodsSitInTheirSlots) {
  const CatalogueInterface& table = GetParam();
  std::ptrdiff_t expected = table.firstSlot;
  for (size_t i = 0; i < table.methods.size(); ++i) {
    const CatalogueMethod& m = table.methods[i];
    if (m.destructor) {
      EXPECT_EQ(m.slot, 0) << table.name << " declares no virtual destructor";
      EXPECT_EQ(i + 1, table.methods.size()) << table.name << ": the destructor comes last";
      expected += 2;
      continue;
    }
    EXPECT_EQ(m.slot, expected) << table.name << "::" << m.name << " is entry " << i << " of the table";
    ++expected;
  }
  EXPECT_EQ(table.size, expected) << table.name << " declares virtual methods that its table does not list";
}

TEST_P(InterfaceCatalogue, IdentifierIsTheContractsText) {
  const CatalogueInterface& table = GetParam();
  if (!table.iidText) {
    EXPECT_EQ(table.iid, nullptr);
    return;
  }
  ASSERT_NE(table.iid, nullptr);
  EXPECT_EQ(guidText(*table.iid), QString(table.iidText).toUpper().toStdString()) << table.name;
}

INSTANTIATE_TEST_SUITE_P(contract, InterfaceCatalogue, testing::ValuesIn(catalogue()),
                         [](const testing::TestParamInfo<CatalogueInterface>& info) {
                           return std::string(info.param.name);
                         });

TEST(contractCatalogue, IdentifiersAreDistinctAcrossTheSystem) {
  std::set<std::string> seen{guidText(IID_IUnknown)};
  std::set<std::string> names;
  for (const CatalogueInterface& table : catalogue()) {
    EXPECT_TRUE(names.insert(table.name).second) << table.name << " is catalogued twice";
    if (!table.iid) continue;
    EXPECT_TRUE(seen.insert(guidText(*table.iid)).second) << table.name << " reuses " << guidText(*table.iid);
  }
}

// The helper itself: a misordered declaration must be seen as such.
struct ProbeBase : IUnknown {
  virtual HRESULT First() = 0;
  virtual HRESULT Second(int) = 0;
  virtual HRESULT Second(double) = 0;
  virtual ~ProbeBase() {}
};
struct ProbeDerived : ProbeBase {
  virtual HRESULT Third() = 0;
};

TEST(contractCatalogue, SlotHelperFollowsTheTableOfVirtualFunctions) {
  EXPECT_EQ((SLOT(IUnknown, QueryInterface, HRESULT STDMETHODCALLTYPE(REFIID, void**)).slot), 0);
  EXPECT_EQ((SLOT(IUnknown, Release, ULONG STDMETHODCALLTYPE()).slot), 2);
  EXPECT_EQ((SLOT(ProbeBase, First, HRESULT()).slot), 3);
  EXPECT_EQ((SLOT(ProbeBase, Second, HRESULT(int)).slot), 4);
  EXPECT_EQ((SLOT(ProbeBase, Second, HRESULT(double)).slot), 5);
  // The destructor's two entries come before the derived interface's first method.
  EXPECT_EQ((SLOT(ProbeDerived, Third, HRESULT()).slot), 8);
  EXPECT_EQ(vtableSize<ProbeDerived>(), 9);
  EXPECT_EQ(vtableSize<IUnknown>(), 3);
}

}  // namespace
