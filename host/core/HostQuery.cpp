#include "core/HostQuery.h"

#include <strings.h>

#include "com/SafeCall.h"
#include "core/HostError.h"
#include "core/HostField.h"
#include "core/ValueConversion.h"

namespace host {

HostQuery::HostQuery(tsql::ResultSet rows) : rows_(std::move(rows)) {}

void HostQuery::checkIndex(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= rows_.columns.size()) {
        throw HostError("Sloupec s indexem " + std::to_string(index) + " v dotazu není.");
    }
}

com::Variant HostQuery::valueAt(int32_t index) const {
    if (current_ >= rows_.rows.size()) {
        return com::Variant::null();  // no current row, also when the batch returned no result set
    }
    checkIndex(index);
    return ValueConversion::toVariant(rows_.rows[current_][static_cast<size_t>(index)],
                                      rows_.columns[index].type);
}

const std::string& HostQuery::columnName(int32_t index) const {
    checkIndex(index);
    return rows_.columns[static_cast<size_t>(index)].name;
}

int32_t HostQuery::indexOf(std::string_view name) const {
    for (size_t i = 0; i < rows_.columns.size(); ++i) {
        const std::string& column = rows_.columns[i].name;
        if (column.size() == name.size() && strncasecmp(column.data(), name.data(), name.size()) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

HRESULT HostQuery::FieldValue(int32_t index, VARIANT* value) {
    return com::safeCall([&] { valueAt(index).put(value); });
}

HRESULT HostQuery::FieldValueByName(const char* name, VARIANT* value) {
    return com::safeCall([&] {
        int32_t index = indexOf(name ? name : "");
        if (index < 0) {
            throw HostError(std::string("Sloupec '") + (name ? name : "") + "' v dotazu není.");
        }
        valueAt(index).put(value);
    });
}

HRESULT HostQuery::Eof(int32_t* eof) {
    return com::safeCall([&] { *eof = current_ >= rows_.rows.size() ? -1 : 0; });
}

HRESULT HostQuery::Next() {
    return com::safeCall([&] {
        if (current_ < rows_.rows.size()) {
            ++current_;
        }
    });
}

HRESULT HostQuery::RecordCount(int32_t* count) {
    return com::safeCall([&] { *count = static_cast<int32_t>(rows_.rows.size()); });
}

HRESULT HostQuery::FieldCount(int32_t* count) {
    return com::safeCall([&] { *count = static_cast<int32_t>(rows_.columns.size()); });
}

HRESULT HostQuery::Field(int32_t index, IQuField** field) {
    return com::safeCall([&] {
        checkIndex(index);
        *field = new HostField(this, index);
    });
}

HRESULT HostQuery::FindField(const char* name, IQuField** field) {
    return com::safeCall([&] {
        int32_t index = indexOf(name ? name : "");
        *field = index < 0 ? nullptr : new HostField(this, index);
    });
}

void* HostQuery::queryFor(const IID& iid) {
    if (iid == IID_IQuQuery) {
        return static_cast<IQuQuery*>(this);
    }
    return Object::queryFor(iid);
}

}  // namespace host
