#pragma once

#include "store/tables/DBTable.h"

#include <QString>

#include <array>

class CSelectBuilder;
struct LibraryContext;

// A saved rule set that selects files: up to ten conditions (field, comparison, value), all of
// which must hold, and an optional limit on the number of files.
class CTSmartColl : public CDBTable
{
public:
    static constexpr int kMaxConditions = 10;

    explicit CTSmartColl(LibraryContext* context);

    // The row's columns, then its conditions in the order they were stored.
    bool LoadRow() override;

    bool SelectAll();
    bool SelectByName(const QString& name);
    bool SelectByID(int id);
    // Stores the object as a new smart collection named name; false when the name is taken. An id
    // below 1 becomes the largest stored id plus 1.
    bool Create(const QString& name);
    // Stores name, limit and conditions over the stored smart collection with this id.
    bool Update();
    bool Rename();
    bool DeleteByID(int id);

    // 0 or less: not stored yet.
    int id = 0;
    LibraryContext* context = nullptr;
    QString Name;
    // Set by the editor; every condition must hold whatever it says.
    int MatchAll = 0;
    int LimitToBool = 0;
    // The limit as typed, read as a decimal integer.
    QString LimitToStr;
    int LimitToCombo = 0;
    int count = 0;
    std::array<int, kMaxConditions> Field{};
    std::array<int, kMaxConditions> Condition{};
    std::array<QString, kMaxConditions> Value;

private:
    // Drops the links to the conditions of a smart collection (the conditions themselves stay).
    bool deleteConditions(int smartId);
    bool storeConditions();
};

// Loads the smart collection id into table and adds its criteria to the builder: the tables and
// join conditions its fields need, one condition joining its rules, and its limit.
bool BuildSmartCollectionCriteria(CTSmartColl& table, int id, CSelectBuilder& builder);
