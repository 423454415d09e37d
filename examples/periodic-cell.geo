algebraic3d
# The unit cell of a body-centred packing of grains in a matrix, periodic in all three directions.

solid left = plane(0, 0, 0; -1, 0, 0);
solid right = plane(1, 0, 0; 1, 0, 0);
solid front = plane(0, 0, 0; 0, -1, 0);
solid back = plane(0, 1, 0; 0, 1, 0);
solid bottom = plane(0, 0, 0; 0, 0, -1);
solid top = plane(0, 0, 1; 0, 0, 1);
solid cell = left and right and front and back and bottom and top;

solid row = multitranslate(1, 0, 0; 1; sphere(0, 0, 0; 0.33));
solid balls = multitranslate(0, 0, 1; 1; multitranslate(0, 1, 0; 1; row)) or sphere(0.5, 0.5, 0.5; 0.33);

solid matrix = cell and not balls -maxh=0.12;
solid grains = cell and balls -maxh=0.08;

tlo matrix -col=[0.6, 0.8, 1] -transparent;
tlo grains -col=[0.9, 0.3, 0.2];

identify periodic left right;
identify periodic front back;
identify periodic bottom top;
