// A connection text is shown without its password, whatever its form, and
// a refused sign-in names the server but not the password given.

#include <gtest/gtest.h>

#include "floor/pgconnection.h"
#include "floordatabase.h"

TEST(PgConnectionTest, APasswordIsNeverShown) {
    struct Case {
        std::string connection;
        std::string shown;
    };
    const Case cases[] = {
        {"host=/tmp/x dbname=floor user=station password=Geheim42", "user=station dbname=floor host=/tmp/x"},
        {"postgresql://station:Geheim42@db.example:5433/floor?sslmode=verify-full",
         "user=station dbname=floor host=db.example port=5433 sslmode=verify-full"},
        {"host=/tmp/x password='Ge heim42' application_name='line 2'", "host=/tmp/x application_name='line 2'"},
        {"not a connection password=Geheim42", "(connection text not shown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        EXPECT_EQ(withoutPassword(c.connection), c.shown);
    }
    EXPECT_TRUE(carriesPassword(cases[1].connection));
    EXPECT_FALSE(carriesPassword("host=/tmp/x dbname=floor"));
}

TEST(PgConnectionTest, ARefusedSignInNamesTheServerNotThePassword) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    std::string error;
    ASSERT_TRUE(PgConnection::open(database.connection(), error)) << error;
    // The stations' role exists once the floor's schema does; a role of no
    // schema is enough to be refused.
    const std::string wrong = database.connection() + " user=nobody_here password=Geheim42";
    EXPECT_FALSE(PgConnection::open(wrong, error));
    EXPECT_NE(error.find("cannot reach the floor"), std::string::npos) << error;
    EXPECT_EQ(error.find("Geheim42"), std::string::npos) << error;
}
