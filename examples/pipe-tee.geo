algebraic3d
# A tee with a flanged branch. The inside has its own boundary condition.

solid upper = plane(0, 0, 0; 0, 0, -1);
solid inside = cylinder(-2.2, 0, 0; 2.2, 0, 0; 0.8) or (cylinder(0, 0, 0; 0, 0, 2.2; 0.5) and upper) -bc=1;

solid run = cylinder(-2.2, 0, 0; 2.2, 0, 0; 1) and plane(-2.2, 0, 0; -1, 0, 0) and plane(2.2, 0, 0; 1, 0, 0);
solid rim = cylinder(0, 0, 1.9; 0, 0, 2.2; 1.1) and plane(0, 0, 1.9; 0, 0, -1);
solid branch = (cylinder(0, 0, 0; 0, 0, 2.2; 0.7) or rim) and upper and plane(0, 0, 2.2; 0, 0, 1);

solid tee = (run or branch) and not inside -bc=2 -maxh=0.22;

tlo tee -col=[0.8, 0.5, 0.3];
