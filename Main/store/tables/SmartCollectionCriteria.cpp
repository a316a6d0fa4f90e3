#include "store/sql/CppSQLite3DB.h"
#include "store/sql/SqlFormat.h"
#include "store/tables/SelectBuilder.h"
#include "store/tables/TSmartColl.h"

#include <algorithm>
#include <iterator>

namespace {

// The column a rule tests, with the tables and the join its column needs.
struct FieldInfo
{
    const char* column;
    const char* tables[2];
    const char* join;
};

const FieldInfo* fieldInfo(int code)
{
    static const FieldInfo fields[] = {
        {"Files.Author", {}, nullptr},
        {"Files.Category", {}, nullptr},
        {"Files.Comments", {}, nullptr},
        {"Files.Added_TmStmp", {}, nullptr},
        {"Files.Created_TmStmp", {}, nullptr},
        {"Files.Modified_TmStmp", {}, nullptr},
        {"FExtensions.Name",
         {"FExtensions", nullptr},
         "(Files.FExtensions_idFExtension = FExtensions.idFExtension)"},
        {"Files.Accessed_TmStmp", {}, nullptr},
        {"Files.Name", {}, nullptr},
        {"Files.Path", {}, nullptr},
        {"Files.SizeLo", {}, nullptr},
        {"Files.Subject", {}, nullptr},
        {"Tags.Name",
         {"Tags", "Files_has_Tags"},
         "(Files_has_Tags.Files_idFile = Files.idFile and Files_has_Tags.Tags_idTag = Tags.idTag)"},
        {"Files.Title", {}, nullptr},
    };
    if (code < 0 || code >= int(std::size(fields)))
        return nullptr;
    return &fields[code];
}

// The comparison of a rule with a value; empty for a code outside the table. Texts are bound; a
// pattern keeps LIKE's meaning of "%" and "_" in the value, as the rule has always had it.
BoundSql comparison(int code, const QString& value)
{
    const QString percent = QStringLiteral("%");
    switch (code) {
    case 0:
        return BoundSql(QStringLiteral(" LIKE ?"), {percent + value + percent});
    case 1:
        return BoundSql(QStringLiteral(" NOT LIKE ?"), {percent + value + percent});
    case 2:
        return BoundSql(QStringLiteral(" LIKE ?"), {value});
    case 3:
        return BoundSql(QStringLiteral(" NOT LIKE ?"), {value});
    case 4:
        return BoundSql(QStringLiteral(" LIKE ?"), {value + percent});
    case 5:
        return BoundSql(QStringLiteral(" LIKE ?"), {percent + value});
    case 20:
        return FormatSql(" > %d", {ParseLeadingInt(value)});
    case 21:
        return FormatSql(" < %d", {ParseLeadingInt(value)});
    case 22:
        return FormatSql(" = %d", {ParseLeadingInt(value)});
    case 40:
        return BoundSql(QStringLiteral(" = ?"), {value});
    case 41:
        return BoundSql(QStringLiteral(" <> ?"), {value});
    case 42:
        return BoundSql(QStringLiteral(" > ?"), {value});
    case 43:
        return BoundSql(QStringLiteral(" < ?"), {value});
    default:
        return BoundSql();
    }
}

// The test of a rule without a value.
QString nullTest(int code)
{
    switch (code) {
    case 1:
    case 3:
        return QStringLiteral(" is not NULL");
    case 0:
    case 2:
    case 4:
    case 5:
        return QStringLiteral(" is NULL");
    default:
        return QString();
    }
}

} // namespace

bool BuildSmartCollectionCriteria(CTSmartColl& table, int id, CSelectBuilder& builder)
{
    try {
        if (!table.SelectByID(id) || !table.rowLoaded())
            return false;
        QList<BoundSql> terms;
        for (int j = 0; j < std::min(table.count, int(CTSmartColl::kMaxConditions)); ++j) {
            const FieldInfo* field = fieldInfo(table.Field[j]);
            if (!field)
                continue;
            for (const char* extra : field->tables) {
                if (extra)
                    builder.AddTable(QString::fromLatin1(extra));
            }
            if (field->join)
                builder.AddCondition(QString::fromLatin1(field->join));
            const QString& value = table.Value[j];
            const BoundSql test =
                value.isEmpty() ? nullTest(table.Condition[j]) : comparison(table.Condition[j], value);
            if (test.isEmpty())
                continue;
            terms << QStringLiteral("(") + QString::fromLatin1(field->column) + test + QStringLiteral(")");
        }
        // Rules that were all skipped select nothing more: an empty condition would break the statement.
        if (!terms.isEmpty())
            builder.AddCondition(BoundSql::join(terms, QStringLiteral(" and ")));
        if (table.LimitToBool != 0)
            builder.AddLimit(FormatSql("limit %u", {quint32(ParseLeadingInt(table.LimitToStr))}));
        return true;
    } catch (...) {
        return false;
    }
}
