// The profile writer, octet for octet. Every row writes one profile for a
// reference whose key is AA BB CC into a fresh send buffer; on this
// little-endian host the writer's output is little-endian, and the stand-in
// send buffer pads with zeros, so the whole output is compared.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "iop/iop-internal.h"
#include "support/octets.h"
#include "support/records.h"

namespace {

// --- the table ---------------------------------------------------------------

struct WriterCase {
  const char *name;
  IOP_Profile_rec *(*make)();
  bool keyless;        // the reference holds no key
  const char *octets;  // what the writer must produce, tag first
};

const WriterCase kWriterCases[] = {
    // The worked examples.
    {"iiop_worked_example", [] { return iiop_profile("box", 4660); }, false,
     "00000000 1c000000 01 0102 00 04000000 626f7800 3412 0000 03000000 aabbcc 00 00000000"},
    {"multiple_components_worked_example",
     [] {
       return multiple_components_profile(list_of({key_component(), code_sets_component()}));
     },
     false,
     "01000000 30000000 01 000000 02000000"
     " 05000000 03000000 aabbcc 00"
     " 01000000 14000000 01 000000 01000105 00000000 09010100 00000000"},
    // The SSL example is the component behind the count, at offset 16.
    {"ssl_worked_example", [] { return multiple_components_profile(list_of({ssl_component(6, 6, 4661)})); }, false,
     "01000000 1e000000 01 000000 01000000"
     " 14000000 0e000000 01 000000 06000000 06000000 3512"},

    // The reference's key goes into every key slot, never the record's own.
    {"iiop_record_key_ignored",
     [] {
       return iiop_profile("h", 0x0b0a, GIOP_1_1, make_key({1, 2}), list_of({ssl_component(0x11, 0x22, 3000)}));
     },
     false,
     "00000000 2e000000 01 0101 00 02000000 6800 0a0b 03000000 aabbcc 00"
     " 01000000 14000000 0e000000 01 000000 11000000 22000000 b80b"},
    {"vendor_record_key_ignored", [] { return vendor_profile("/s", 0x1234, make_key({7})); }, false,
     "caaedfba 17000000 01 0102 00 03000000 2f7300 00 3412 0000 03000000 aabbcc"},
    {"complete_key_component_record_key_ignored",
     [] {
       return multiple_components_profile(list_of({key_component(make_key({9, 9}))}));
     },
     false, "01000000 13000000 01 000000 01000000 05000000 03000000 aabbcc"},

    // A 1.0 profile without components ends at its key, as other ORBs read
    // it; one that came with an empty list there goes back with it.
    {"iiop_1_0_without_components_ends_at_key", [] { return iiop_profile("h", 1, GIOP_1_0); }, false,
     "00000000 13000000 01 0100 00 02000000 6800 0100 03000000 aabbcc"},
    {"iiop_1_0_keeps_the_empty_list_it_came_with",
     [] {
       IOP_Profile_rec *p = iiop_profile("h", 1, GIOP_1_0);
       reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p)->empty_list_behind_key = TRUE;
       return p;
     },
     false, "00000000 18000000 01 0100 00 02000000 6800 0100 03000000 aabbcc 00 00000000"},
    // A 1.0 profile with components carries its list behind the key.
    {"iiop_1_0_writes_its_components",
     [] { return iiop_profile("h", 0, GIOP_1_0, nullptr, list_of({ssl_component(6, 6, 8443)})); }, false,
     "00000000 2e000000 01 0100 00 02000000 6800 0000 03000000 aabbcc 00"
     " 01000000 14000000 0e000000 01 000000 06000000 06000000 fb20"},

    // The profile's length covers the tags, lengths, bodies and padding of
    // its components: a generic SSL component, an unknown one of 3 octets
    // (padded before the next tag) and a complete-object-key component,
    // which is the key's octet sequence with no byte-order octet.
    {"generic_with_components",
     [] {
       return generic_profile("IPv6", "h", "2809", GIOP_1_2,
                              list_of({generic_ssl_component("x"), unknown_component(7, {1, 2, 3}), key_component()}));
     },
     false,
     "00584c4b 53000000 01 0102 00 05000000 4950763600 000000 02000000 6800 0000 05000000 3238303900 000000"
     " 03000000"
     " 00584c4b 0a000000 01 000000 02000000 7800 0000"
     " 07000000 03000000 010203 00"
     " 05000000 03000000 aabbcc"},

    // Absent strings of local profiles are written as "".
    {"generic_absent_service", [] { return generic_profile("UNIX", "h", nullptr, GIOP_1_0); }, false,
     "00584c4b 24000000 01 0100 00 05000000 554e495800 000000 02000000 6800 0000 01000000 00 000000 00000000"},
    {"vendor_absent_socket_path", [] { return vendor_profile(nullptr, 2809); }, false,
     "caaedfba 13000000 01 0102 00 01000000 00 00 f90a 03000000 aabbcc"},
    {"generic_ssl_absent_service",
     [] { return multiple_components_profile(list_of({generic_ssl_component(nullptr)})); }, false,
     "01000000 19000000 01 000000 01000000 00584c4b 09000000 01 000000 01000000 00"},

    // A reference without a key writes the empty key.
    {"keyless_iiop", [] { return iiop_profile("h", 1); }, true,
     "00000000 14000000 01 0102 00 02000000 6800 0100 00000000 00000000"},
    {"keyless_vendor", [] { return vendor_profile("/s", 1); }, true,
     "caaedfba 14000000 01 0102 00 03000000 2f7300 00 0100 0000 00000000"},
    {"keyless_complete_key_component", [] { return multiple_components_profile(list_of({key_component()})); }, true,
     "01000000 10000000 01 000000 01000000 05000000 00000000"},

    // Unknown profiles: tag, length, the stored octets; no byte-order octet
    // of the writer's, even when the stored one names the other order.
    {"unknown_profile_other_byte_order",
     [] {
       return unknown_profile(0x11223344, {0x00, 0xde, 0xad});
     },
     false, "44332211 03000000 00dead"},
    {"unknown_profile_empty", [] { return unknown_profile(2, {}); }, false, "02000000 00000000"},
    {"unknown_components",
     [] {
       return multiple_components_profile(list_of({unknown_component(0, {0x00, 0xaa}), unknown_component(4, {})}));
     },
     false, "01000000 1c000000 01 000000 02000000 00000000 02000000 00aa 0000 04000000 00000000"},

    // Code sets: always the same 20 octets.
    {"code_sets_alone", [] { return multiple_components_profile(list_of({code_sets_component()})); }, false,
     "01000000 24000000 01 000000 01000000 01000000 14000000 01 000000 01000105 00000000 09010100 00000000"},
    {"multiple_components_empty", [] { return multiple_components_profile(nullptr); }, false,
     "01000000 08000000 01 000000 00000000"},
};

void PrintTo(const WriterCase &c, std::ostream *os) { *os << c.name; }

class WriterOctets : public testing::TestWithParam<WriterCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(G_BYTE_ORDER, G_LITTLE_ENDIAN) << "the expected octets are little-endian";
    obj_ = Brenk_Object_new(nullptr, nullptr);
    obj_->object_key = make_key({0xaa, 0xbb, 0xcc});
    buf_ = giop_send_buffer_new();
  }
  void TearDown() override {
    giop_send_buffer_free(buf_);
    Brenk_Object_release(obj_);
  }
  CORBA_Object obj_ = nullptr;
  SendBuffer *buf_ = nullptr;
};

TEST_P(WriterOctets, WritesExactly) {
  const WriterCase &c = GetParam();
  ASSERT_EQ(buf_->header.flags & 1, 1) << "a little-endian host's buffer names little-endian";
  if (c.keyless) {
    Brenk_free(obj_->object_key);
    obj_->object_key = nullptr;
  }
  IOP_Profile_rec *profile = c.make();
  IOP_profile_marshal(obj_, buf_, profile);
  EXPECT_EQ(to_hex(octets_of(buf_)), to_hex(hex(c.octets)));
  IOP_profile_free(profile);
}

INSTANTIATE_TEST_SUITE_P(Wire, WriterOctets, testing::ValuesIn(kWriterCases),
                         [](const auto &i) { return std::string(i.param.name); });

// Profiles one behind the other: each tag starts at the next multiple of 4
// of the message, whatever the length of the profile before it.
TEST_F(WriterOctets, ProfilesFollowAligned) {
  IOP_Profile_rec *first = vendor_profile("/s", 1);
  IOP_Profile_rec *second = unknown_profile(2, {0x01});
  IOP_Profile_rec *third = unknown_profile(3, {});
  IOP_profile_marshal(obj_, buf_, first);
  IOP_profile_marshal(obj_, buf_, second);
  IOP_profile_marshal(obj_, buf_, third);
  EXPECT_EQ(to_hex(octets_of(buf_)),
            to_hex(hex("caaedfba 17000000 01 0102 00 03000000 2f7300 00 0100 0000 03000000 aabbcc"
                       " 00 02000000 01000000 01"
                       " 000000 03000000 00000000")));
  IOP_profile_free(first);
  IOP_profile_free(second);
  IOP_profile_free(third);
}

// The component list writer on its own: the count, then each component.
TEST_F(WriterOctets, ComponentListCountsItsComponents) {
  GSList *list = list_of({code_sets_component(), ssl_component(6, 6, 4661), key_component()});
  IOP_components_marshal(obj_, buf_, list);
  EXPECT_EQ(to_hex(octets_of(buf_)),
            to_hex(hex("03000000"
                       " 01000000 14000000 01 000000 01000105 00000000 09010100 00000000"
                       " 14000000 0e000000 01 000000 06000000 06000000 3512 0000"
                       " 05000000 03000000 aabbcc")));
  IOP_components_free(&list);
}

}  // namespace
