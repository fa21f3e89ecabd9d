#include "core/HostField.h"

#include "com/SafeCall.h"
#include "core/HostQuery.h"

namespace host {

HostField::HostField(HostQuery* query, int32_t index) : owner_(query), query_(query), index_(index) {}

HRESULT HostField::Name(BSTR* name) {
    return com::safeCall([&] { com::putString(name, query_->columnName(index_)); });
}

HRESULT HostField::Value(VARIANT* value) {
    return com::safeCall([&] { query_->valueAt(index_).put(value); });
}

void* HostField::queryFor(const IID& iid) {
    if (iid == IID_IQuField) {
        return static_cast<IQuField*>(this);
    }
    return Object::queryFor(iid);
}

}  // namespace host
