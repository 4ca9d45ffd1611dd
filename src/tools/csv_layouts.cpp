#include "tools/csv_layouts.h"

namespace custaddr {

namespace {

using Role = ContactRole;

void Add(std::vector<LayoutColumn>& columns, std::string name, Role role, int address = 0) {
  columns.push_back({std::move(name), role, address});
}

// Google's numbered columns: "E-mail 1 - Value", "Phone 2 - Value", and the
// parts of "Address 1 - ...", three of each.
void AddGoogleNumberedColumns(std::vector<LayoutColumn>& columns) {
  for (int n = 1; n <= 3; ++n) {
    const std::string address = "Address " + std::to_string(n) + " - ";
    Add(columns, address + "Street", Role::kStreet, n - 1);
    Add(columns, address + "Extended Address", Role::kExtendedAddress, n - 1);
    Add(columns, address + "PO Box", Role::kPoBox, n - 1);
    Add(columns, address + "City", Role::kTown, n - 1);
    Add(columns, address + "Region", Role::kRegion, n - 1);
    Add(columns, address + "Postal Code", Role::kPostalCode, n - 1);
    Add(columns, address + "Country", Role::kCountry, n - 1);
    Add(columns, address + "Formatted", Role::kWholeAddress, n - 1);
  }
  for (int n = 1; n <= 4; ++n) Add(columns, "Phone " + std::to_string(n) + " - Value", Role::kPhone);
  for (int n = 1; n <= 4; ++n) Add(columns, "E-mail " + std::to_string(n) + " - Value", Role::kEmail);
}

CsvLayout GoogleContacts() {
  CsvLayout layout{"Google Contacts", {}};
  Add(layout.columns, "First Name", Role::kGivenName);
  Add(layout.columns, "Middle Name", Role::kMiddleName);
  Add(layout.columns, "Last Name", Role::kFamilyName);
  Add(layout.columns, "Organization Name", Role::kCompany);
  AddGoogleNumberedColumns(layout.columns);
  return layout;
}

CsvLayout OlderGoogleContacts() {
  CsvLayout layout{"Google Contacts (older export)", {}};
  Add(layout.columns, "Name", Role::kDisplayName);
  Add(layout.columns, "Given Name", Role::kGivenName);
  Add(layout.columns, "Additional Name", Role::kMiddleName);
  Add(layout.columns, "Family Name", Role::kFamilyName);
  Add(layout.columns, "Organization 1 - Name", Role::kCompany);
  AddGoogleNumberedColumns(layout.columns);
  return layout;
}

CsvLayout Outlook() {
  CsvLayout layout{"Outlook", {}};
  Add(layout.columns, "First Name", Role::kGivenName);
  Add(layout.columns, "Middle Name", Role::kMiddleName);
  Add(layout.columns, "Last Name", Role::kFamilyName);
  Add(layout.columns, "Company", Role::kCompany);
  const std::string kinds[] = {"Business", "Home", "Other"};
  for (int n = 0; n < 3; ++n) {
    const std::string& kind = kinds[n];
    Add(layout.columns, kind + " Street", Role::kStreet, n);
    Add(layout.columns, kind + " Street 2", Role::kStreet, n);
    Add(layout.columns, kind + " Street 3", Role::kStreet, n);
    Add(layout.columns, kind + " Address PO Box", Role::kPoBox, n);
    Add(layout.columns, kind + " City", Role::kTown, n);
    Add(layout.columns, kind + " State", Role::kRegion, n);
    Add(layout.columns, kind + " Postal Code", Role::kPostalCode, n);
    Add(layout.columns, kind + " Country/Region", Role::kCountry, n);
  }
  for (const char* phone :
       {"Primary Phone", "Business Phone", "Business Phone 2", "Company Main Phone", "Home Phone",
        "Home Phone 2", "Mobile Phone", "Car Phone", "Other Phone", "Business Fax", "Home Fax", "Other Fax"})
    Add(layout.columns, phone, Role::kPhone);
  for (const char* email : {"E-mail Address", "E-mail 2 Address", "E-mail 3 Address"})
    Add(layout.columns, email, Role::kEmail);
  return layout;
}

CsvLayout Thunderbird() {
  CsvLayout layout{"Thunderbird", {}};
  Add(layout.columns, "Display Name", Role::kDisplayName);
  Add(layout.columns, "First Name", Role::kGivenName);
  Add(layout.columns, "Last Name", Role::kFamilyName);
  Add(layout.columns, "Organization", Role::kCompany);
  const std::string kinds[] = {"Home", "Work"};
  for (int n = 0; n < 2; ++n) {
    const std::string& kind = kinds[n];
    Add(layout.columns, kind + " Address", Role::kStreet, n);
    Add(layout.columns, kind + " Address 2", Role::kStreet, n);
    Add(layout.columns, kind + " City", Role::kTown, n);
    Add(layout.columns, kind + " State", Role::kRegion, n);
    Add(layout.columns, kind + " ZipCode", Role::kPostalCode, n);
    Add(layout.columns, kind + " Country", Role::kCountry, n);
  }
  for (const char* phone : {"Work Phone", "Home Phone", "Mobile Number", "Fax Number"})
    Add(layout.columns, phone, Role::kPhone);
  for (const char* email : {"Primary Email", "Secondary Email"}) Add(layout.columns, email, Role::kEmail);
  return layout;
}

// evolution-addressbook-export --format=csv: the contact fields by the
// names Evolution gives them, the parts of each address in columns of their
// own (its "Address" holds the PO box and the street joined by a blank).
CsvLayout Evolution() {
  CsvLayout layout{"Evolution", {}, true};
  Add(layout.columns, "full_name", Role::kDisplayName);
  Add(layout.columns, "given_name", Role::kGivenName);
  Add(layout.columns, "family_name", Role::kFamilyName);
  Add(layout.columns, "org", Role::kCompany);
  const std::string kinds[] = {"Home", "Business", "Other"};
  for (int n = 0; n < 3; ++n) {
    const std::string& kind = kinds[n];
    Add(layout.columns, kind + " Address", Role::kStreet, n);
    Add(layout.columns, kind + " Address2", Role::kExtendedAddress, n);
    Add(layout.columns, kind + " Address City", Role::kTown, n);
    Add(layout.columns, kind + " Address State", Role::kRegion, n);
    Add(layout.columns, kind + " Address PostCode", Role::kPostalCode, n);
    Add(layout.columns, kind + " Address Country", Role::kCountry, n);
  }
  for (const char* phone :
       {"primary_phone", "business_phone", "business_phone_2", "company_phone", "home_phone", "home_phone_2",
        "mobile_phone", "car_phone", "other_phone", "business_fax", "home_fax", "other_fax"})
    Add(layout.columns, phone, Role::kPhone);
  for (const char* email : {"email_1", "email_2", "email_3", "email_4"})
    Add(layout.columns, email, Role::kEmail);
  return layout;
}

}  // namespace

const std::vector<CsvLayout>& ServiceLayouts() {
  // Moved in, where a list of them would be copied.
  static const std::vector<CsvLayout> kLayouts = [] {
    std::vector<CsvLayout> layouts;
    layouts.reserve(5);
    layouts.push_back(GoogleContacts());
    layouts.push_back(OlderGoogleContacts());
    layouts.push_back(Outlook());
    layouts.push_back(Thunderbird());
    layouts.push_back(Evolution());
    return layouts;
  }();
  return kLayouts;
}

}  // namespace custaddr
