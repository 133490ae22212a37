/*
 * Builds the field table from the same list as the Field enum, so an id indexes its row.
 */
#include "wire/fields.h"

namespace ior::wire {

namespace {

constexpr FieldInfo kFields[] = {
#define IOR_WIRE_FIELD_INFO(id, segment, kind, names) {&#id[1], segment, Kind::kind, Names::names},
    IOR_WIRE_FIELDS(IOR_WIRE_FIELD_INFO)
#undef IOR_WIRE_FIELD_INFO
};

}  // namespace

const FieldInfo &field_info(Field f) { return kFields[guint8(f)]; }

}  // namespace ior::wire
