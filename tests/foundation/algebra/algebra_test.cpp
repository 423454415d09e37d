/*
 * Checks vectors, dense matrices and quadratic polynomials, partly against values worked by hand
 * and partly against one another. The matrix tests start from a known vector, send it through
 * different routes, and measure the difference with Gap. Misuse is tested through the printed
 * message and through operands that must stay as they were. The polynomial test compares a
 * computed maximum with a brute-force grid.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <numeric>
#include <sstream>

#include "foundation/algebra/dense_matrix.h"
#include "foundation/algebra/polynomials.h"
#include "foundation/algebra/vector.h"
#include "tests/support/captured_output.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::ElementsAre;

Vector Counting(int length) {
  Vector v(length);
  std::iota(v.begin(), v.end(), 1);
  return v;
}

// Raising the diagonal by the width lets it dominate entries of about unit size, which keeps
// square matrices far from singular and the tight tolerances below attainable.
DenseMatrix RandomMatrix(int height, int width) {
  RandomGeometry random;
  DenseMatrix a(height, width);
  for (int i = 1; i <= height; ++i) {
    for (int j = 1; j <= width; ++j) a(i, j) = random.Real() + (i == j ? width : 0);
  }
  return a;
}

std::vector<double> Elements(const Vector& v) { return {v.begin(), v.end()}; }

// Vectors of different length count as 1 apart, which is above every tolerance used here, so a
// wrong length fails the comparison.
double Gap(const Vector& a, const Vector& b) {
  return a.Length() == b.Length() ? (a - b).L1Norm() : 1;
}

TEST(Vector, CopiesMovesAndSwapsBetweenLocalAndAllocatedStorage) {
  for (const int from : {0, 3, 40}) {
    for (const int to : {0, 5, 30}) {
      Vector source = Counting(from);
      Vector copy(to);
      copy = source;
      Vector moved(to);
      moved = std::move(source);
      // A moved-from vector must accept a new value. With from = 3 and to = 5, source becomes -1
      // to -5 and the swap then gives it 1, 2, 3 back. As copy is checked after this, storage
      // shared with source would show.
      source = -Counting(to);
      source.Swap(moved);
      EXPECT_EQ(Gap(copy, Counting(from)), 0);
      EXPECT_EQ(Gap(source, Counting(from)), 0);
      EXPECT_EQ(Gap(moved, -Counting(to)), 0);
    }
  }
}

TEST(Vector, ArithmeticNormsAndParts) {
  const CapturedOutput output;
  Vector v{3, -4, 0};
  EXPECT_THAT((std::array{v.MaxNorm(), v.EuclideanNorm(), v.L1Norm(), v.MinValue(), v.MaxValue()}),
              ElementsAre(4, 5, 7, -4, 3));
  EXPECT_EQ(Vector().MaxNorm(), 0);

  // (3, -4, 0) + 2 (1, 2, 3) - (1, 1, 1) = (4, -1, 5), and the added fourth element is 0.
  v.Add(2, Counting(3), -1, {1, 1, 1}).ChangeLength(4);
  EXPECT_THAT(Elements(v), ElementsAre(4, -1, 5, 0));
  Vector part(2);
  // The part from position 2 is (-1, 5). Adding it twice from position 3 on gives 5 - 2 = 3 and 0
  // + 10 = 10.
  v.GetPart(2, part);
  v.AddPart(3, 2, part);
  EXPECT_THAT(Elements(v), ElementsAre(4, -1, 3, 10));
  // Elements 4 and 1 are gathered as (10, 4) and added to elements 2 and 3: -1 + 10 = 9 and 3 + 4
  // = 7.
  v.GetElementVector({4, 1}, part);
  v.AddElementVector({2, 3}, part);
  EXPECT_THAT(Elements(v), ElementsAre(4, 9, 7, 10));

  v.SetRandom();
  EXPECT_NEAR(v.EuclideanNorm(), 1, 1e-15);
}

TEST(Vector, PrintsEightElementsToALine) {
  std::ostringstream out;
  out << std::setw(2) << Counting(10) << Vector();
  EXPECT_EQ(out.str(), "( 1, 2, 3, 4, 5, 6, 7, 8,\n  9,10)(Vector not allocated)");
}

TEST(Algebra, MisuseIsReportedAndChangesNothing) {
  Vector v{1, 2};
  DenseMatrix m(2);
  m = 7;
  // The cases run in turn on the same v and m, so damage done by one would show in the checks
  // after it. With m filled with 7, the intact product is 7 * 1 + 7 * 2 = 21 in both rows.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { v.Elem(3) = 9; }, "\nindex 3 out of range (1,2)\n"},
      {[&] { v += Counting(3); }, "operator+= illegal dimension\n"},
      {[&] { v.Set(1, v, 1, Counting(1)); }, "Vector::Set: illegal dimension\n"},
      {[&] { v /= 0; }, "operator/=: division by zero\n"},
      {[&] { v.SetPart(2, Counting(2)); }, "Vector::SetPart: Vector to short"},
      {[&] { m.Elem(0, 1) = 9; }, "DenseMatrix: index (0,1) out of range (1..2,1..2)\n"},
      {[&] { m += DenseMatrix(3); }, "DenseMatrix::Operator+=: Sizes don't fit\n"},
      {[&] { DenseMatrix(2, 3) * v; }, "\nMatrix and Vector don't fit 1\n"},
      {[&] { DenseMatrix(2, 3).Solve(v, v); }, "SolveDestroy: Matrix not square"},
      {[&] { CalcAtA(DenseMatrix(2, 3), m); }, "CalcAtA: sizes don't fit\n"},
      {[&] { EXPECT_FALSE(CalcInverse(DenseMatrix(2), m)); }, "CalcInverse: Matrix singular\n"},
      {[&] { EXPECT_FALSE(DenseMatrix(4).InverseMatrix()); },
       "calc inverse\nMatrix indefinite 1\n"},
      {[&] { DenseMatrix(4).Det(); }, "Matrix :: Det:  general size not implemented (size=4)\n"},
  };
  for (const auto& [misuse, message] : cases) {
    const CapturedOutput output;
    misuse();
    EXPECT_EQ(output.Text(), message);
    EXPECT_THAT(Elements(v), ElementsAre(1, 2));
    EXPECT_THAT(Elements(m * v), ElementsAre(21, 21));
  }
}

TEST(DenseMatrix, ProductsAgreeWithOneAnother) {
  const DenseMatrix a = RandomMatrix(7, 5);
  const Vector x = Counting(5);
  Vector expected;
  // With A for a, expected is At A x. The Gram matrix must reproduce it, and the bilinear form
  // must equal the squared length of A x.
  a.MultTrans(a * x, expected);

  DenseMatrix gram(5);
  CalcAtA(a, gram);
  EXPECT_LT(Gap(gram * x, expected), 1e-11);
  EXPECT_NEAR(gram.EvaluateBilinearForm(x), (a * x) * (a * x), 1e-11);

  DenseMatrix product(7, 5);
  CalcABt(a, gram, product);
  Vector residual;
  product.Residual(x, a * expected, residual);
  EXPECT_LT(residual.L1Norm(), 1e-10);
  // The right side exceeds At A x by exactly x, so x is the residual that must remain.
  a.ResidualTrans(a * x, expected + x, residual);
  EXPECT_LT(Gap(residual, x), 1e-11);

  // Once flagged symmetric, the matrix is read from its lower triangle, so the spoiled entry above
  // the diagonal must not change the product.
  gram.SetSymmetric(true);
  gram(1, 2) = 1000;
  EXPECT_LT(Gap(gram * x, expected), 1e-11);
  Vector scattered(5);
  gram.MultElementMatrix({1, 2, 3, 4, 5}, x, scattered);
  EXPECT_LT(Gap(scattered, expected), 1e-11);
}

TEST(DenseMatrix, SolversAndInversesUndoTheProduct) {
  const CapturedOutput output;
  for (const int n : {1, 2, 3, 4, 7}) {
    const Vector x = Counting(n);
    DenseMatrix a = RandomMatrix(n, n);
    Vector solution;
    a.Solve(a * x, solution);
    EXPECT_LT(Gap(solution, x), 1e-12);
    DenseMatrix lower, upper;
    a.LU(lower, upper);
    EXPECT_LT(Gap(lower * (upper * x), a * x), 1e-12);

    // Above size 3 the inverse is taken of At A, which is symmetric and positive definite; a zero
    // matrix of size 4 is refused as indefinite in the misuse test.
    if (n > 3) CalcAtA(RandomMatrix(n, n), a);
    DenseMatrix inverse = a.InverseMatrix().value();
    EXPECT_EQ(inverse.Symmetric(), n > 3);
    // Without the flag the product reads both triangles, so this also checks that the inverse was
    // filled in completely.
    inverse.SetSymmetric(false);
    EXPECT_LT(Gap(inverse * (a * x), x), 1e-12);
  }
}

TEST(Polynomials, MaximumOverTheSquareAgreesWithSampling) {
  constexpr int steps = 50;
  RandomGeometry random;
  for (int trial = 0; trial < 200; ++trial) {
    QuadraticFunction2d q;
    std::vector<std::pair<double, LinearFunction2d>> terms;
    for (int k = 0; k < 3; ++k) {
      const Vec3d coefficients = random.Vec();
      terms.emplace_back(random.Real(-1, 0.3),
                         LinearFunction2d(coefficients.x, coefficients.y, coefficients.z));
      QuadraticFunction2d square;
      square.Square(terms.back().second);
      q.AddScaled(terms.back().first, square);
    }

    // The grid has spacing 0.02, so an interior maximum is at most 0.01 from a sample in each
    // coordinate. The slope vanishes there, and a curvature of 2 then costs about 0.01 * 0.01 =
    // 1e-4 per direction, well within the tolerance.
    double sampled = -1e9;
    for (int i = 0; i <= steps; ++i) {
      for (int j = 0; j <= steps; ++j) {
        double value = 0;
        for (const auto& [weight, l] : terms) {
          value += weight * std::pow(l.c + (l.cx * i + l.cy * j) / steps, 2);
        }
        sampled = std::max(sampled, value);
      }
    }
    EXPECT_NEAR(q.MaxUnitSquare(), sampled, 1e-3);
  }
}

}  // namespace
}  // namespace kelmor
