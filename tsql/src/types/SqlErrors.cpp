#include "types/SqlErrors.h"

#include "types/TypeSystem.h"

namespace tsql {

void throwSqlError(int number, std::string text, int severity) {
    Message m;
    m.number = number;
    m.severity = severity;
    m.state = 1;
    m.text = std::move(text);
    throw SqlError(std::move(m));
}

std::string errorTypeName(TypeId id) {
    return typeName(id);
}

void throwConversionFailed(TypeId from, std::string_view text, TypeId to) {
    throwSqlError(245, "Conversion failed when converting the " + errorTypeName(from) + " value '" +
                           std::string(text) + "' to data type " + errorTypeName(to) + ".");
}

void throwErrorConverting(TypeId from, TypeId to) {
    throwSqlError(8114,
                  "Error converting data type " + errorTypeName(from) + " to " + errorTypeName(to) + ".");
}

void throwOverflowConverting(std::string_view what, TypeId to) {
    throwSqlError(8115, "Arithmetic overflow error converting " + std::string(what) + " to data type " +
                            errorTypeName(to) + ".");
}

void throwExplicitNotAllowed(TypeId from, TypeId to) {
    throwSqlError(529, "Explicit conversion from data type " + errorTypeName(from) + " to " +
                           errorTypeName(to) + " is not allowed.");
}

void throwDateFromString() {
    throwSqlError(241, "Conversion failed when converting date and/or time from character string.");
}

void throwDivideByZero() {
    throwSqlError(8134, "Divide by zero error encountered.");
}

}  // namespace tsql
